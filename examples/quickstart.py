"""Quickstart: import the library and show what it offers."""

import zirivar

print(f"zirivar {zirivar.__version__}")
