// Fuzzing of the string list's text forms: comma text, delimited text with any delimiter and quote,
// strict or not, the line text and the Name=Value lines, each read and written back.
#include "FuzzInput.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput In(Data, Size);
    const uint8_t How = In.Byte();
    TStringList L;
    try {
        L.SetDelimiter(In.Byte() & 1 ? In.Character() : u';');
        L.SetQuoteChar(In.Byte() & 1 ? In.Character() : u'"');
        L.SetStrictDelimiter(How & 1);
        L.SetNameValueSeparator(How & 2 ? In.Character() : u'=');
        const String Name = In.Text();
        const String Text = How & 4 ? In.RestUtf16() : In.Rest();
        switch ((How >> 3) % 4) {
        case 0: L.SetCommaText(Text); break;
        case 1: L.SetDelimitedText(Text); break;
        case 2: L.SetText(Text); break;
        default: L.Add(Text); break;
        }
        // Written out and read again.
        TStringList Back;
        Back.SetCommaText(L.GetCommaText());
        Back.SetDelimitedText(L.GetDelimitedText());
        Back.SetText(L.GetText());
        for (int I = 0; I < L.Count(); ++I) {
            (void)L.GetNames(I);
            (void)L.GetValueFromIndex(I);
        }
        (void)L.GetValues(Name);
        L.SetValues(Name, Text.substr(0, 16));
        (void)L.IndexOfName(Name);
        L.SetSorted(How & 64);
        (void)L.IndexOf(Name);
    } catch (const Exception&) {
        // A documented failure of bad input.
    }
    return 0;
}
