# A KW-MF4500 with a hard disk, 2 GB of memory, a 2-3 hole punch and two paper trays.
community public
S _KWZADC_NetworkAddress 0 127.0.0.1
S _KWZADC_CommunityName 0 office
I PrinterRomVersionMajor 0 3
I PrinterRomVersionMinor 0 2
I PrinterRomVersionRevision 0 0
B HardDisk 0 0
I MemorySizeInMByte 0 2048
B InTrayEx1 0 1
B FinisherPunchHole2 0 1
B FinisherPunchHole3 0 1
I MonopolyMailboxBin 0 2
T 0 210000|297000|3|plain|white
T 1 215900|279400|0|customPaper1(Letterhead)|custom2(Sand)
