N$ wait -5m
N$ wait 99999999999999m
01C0L
