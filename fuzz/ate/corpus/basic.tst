N$  Begin
0000X
00C1H
N$ wait 10m
1000X
