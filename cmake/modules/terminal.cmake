# terminal module
