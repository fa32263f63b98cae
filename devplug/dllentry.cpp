// qmtdevplug library. The factory export arrives with the device plug-in.
