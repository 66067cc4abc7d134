// Prints one line: its run tells whether this machine can run a 32-bit Windows program under Wine.
#include <cstdio>

int main() {
    std::puts("32-bit Windows program ran");
    std::fflush(stdout);
    return 0;
}
