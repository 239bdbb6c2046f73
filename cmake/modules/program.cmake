# program module
