@PJL JOB
FORM-PAGE-DATA without a language line
