// The display the program shows on: its colour depth. Tests set the answer.
#pragma once

// Bits per pixel of the display; the set answer when one is set.
int DisplayBitsPerPixel();
// Makes DisplayBitsPerPixel answer Bits; 0 goes back to asking the system.
void SetDisplayBitsPerPixel(int Bits);
