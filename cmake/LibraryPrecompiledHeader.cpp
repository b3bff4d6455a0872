// Gives the libraries' shared precompiled header a translation unit.
