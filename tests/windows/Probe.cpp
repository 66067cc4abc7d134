// Does nothing: its run tells whether this machine can run a 32-bit Windows program under Wine.
int main() { return 0; }
