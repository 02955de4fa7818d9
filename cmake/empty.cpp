// Lets a folder library build before its first source exists.
