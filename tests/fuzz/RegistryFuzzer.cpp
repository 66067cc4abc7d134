// Fuzzing of the registry store's file form (the Linux store): any bytes loaded, the content
// written back and loaded again, and read through the store's calls.
#include "FuzzInput.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Exceptions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput In(Data, Size);
    const std::string Text(In.RestBytes());
    TMemoryRegistry R;
    try {
        R.Load(Text);
    } catch (const Exception&) {
        return 0;  // a damaged store, named as such
    }
    // What the store writes it reads back whole: once written, the text stays as it is. (The first
    // writing may differ from the bytes read: a name that is no UTF-8 is written with U+FFFD.)
    TMemoryRegistry Copy, Again;
    Copy.Load(R.Save());
    const std::string Saved = Copy.Save();
    Again.Load(Saved);
    if (Again.Save() != Saved) std::abort();
    for (TRegRoot Root : {TRegRoot::CurrentUser, TRegRoot::LocalMachine})
        for (const String& Key : R.SubKeyNames(Root, String())) {
            (void)R.KeyExists(Root, Key);
            (void)R.ReadString(Root, Key, Key);
            (void)R.SubKeyNames(Root, Key);
            R.CreateKey(Root, Key + u"\\x");
            R.WriteString(Root, Key, u"v", Key);
            R.DeleteValue(Root, Key, u"v");
        }
    return 0;
}
