N$  ISPEN high: every device holds its state and SDO reads 1.
N$  The file name's 0 is its number in the set (demo0.tst, demo1.tst, ...).
1000H
N$ wait 10m
1000H
