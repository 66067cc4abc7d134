// Marks a function that runs while the module loads (a unit's start-up). The compilers place such
// functions together in the module's code, so that loading the module reads few of its code pages
// instead of one page for each unit; it changes nothing else about the function.
#pragma once

#define VELMORA_STARTUP_CODE __attribute__((section(".text.startup")))
