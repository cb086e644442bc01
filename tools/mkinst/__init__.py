"""The installation maker's package: the model and its records, the markets and the
market walk, the demo's data and one writer per file family. tools/mkinstall.py is
its command."""
