# picture module
