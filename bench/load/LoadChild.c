/* The child process of the load benchmark: loads the module, or only the libraries it depends on, and
   ends at once (no unload, whose wait is not what is measured). "list" prints the objects that loading
   the module adds, one a line, in load order. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int Print(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    (void)data;
    if (info->dlpi_name && info->dlpi_name[0]) printf("%s\n", info->dlpi_name);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (strcmp(argv[1], "list") == 0) {
        printf("--before\n");
        dl_iterate_phdr(Print, NULL);
        if (!dlopen(argv[2], RTLD_NOW)) return 1;
        printf("--after\n");
        dl_iterate_phdr(Print, NULL);
        fflush(stdout);
        _exit(0);
    }
    /* "load" a b c ...: each library in turn. */
    for (int i = 2; i < argc; ++i)
        if (!dlopen(argv[i], RTLD_NOW)) {
            fprintf(stderr, "%s\n", dlerror());
            _exit(1);
        }
    _exit(0);
}
