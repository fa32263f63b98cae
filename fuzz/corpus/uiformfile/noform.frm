@PJL
no form
