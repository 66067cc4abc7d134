// Without a Windows display the colour depth is that of a true-colour screen.
int SystemDisplayBitsPerPixel() { return 32; }
