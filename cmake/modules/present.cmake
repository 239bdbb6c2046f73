# present module
