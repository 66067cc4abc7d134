// Key lists read from comma-separated text into integers and written back (see IntegerListCL.h); a
// piece that is no whole number raises before any statement sees it.
#include "foundation/IntegerListCL.h"

#include "foundation/SystemTL.h"

// Cuts the text at commas, trims and checks each piece, and converts it to an integer. CSV passes
// the result on to Join, so its text is rebuilt from integers alone: "4, ,12 " becomes "4,12".
std::vector<int> TIntegerListCL::Parse(const String& AList, const String& AClassName, const String& AMethod) {
    std::vector<int> result;
    size_t start = 0;
    while (start <= AList.size()) {
        size_t end = AList.find(u',', start);
        if (end == String::npos) end = AList.size();
        const String piece = Trim(StringView(AList).substr(start, end - start));
        // Steps past the comma; after the last piece this is size + 1, which ends the loop.
        start = end + 1;
        if (piece.empty()) continue;
        int n = 0;
        // Only the digits 0 to 9 and one leading minus pass, so "+5", "$1F" and a lone "-" are
        // refused whatever TryStrToInt accepts.
        bool digits = true;
        for (size_t i = 0; i < piece.size(); ++i)
            if (!((piece[i] >= u'0' && piece[i] <= u'9') || (i == 0 && piece[i] == u'-' && piece.size() > 1)))
                digits = false;
        if (!digits || !TryStrToInt(piece, n))
            throw EVelmoraException(AClassName, AMethod,
                                    u"'" + piece + u"' in the list '" + AList + u"' is no whole number");
        result.push_back(n);
    }
    return result;
}

String TIntegerListCL::Join(const std::vector<int>& AValues) {
    String result;
    for (int v : AValues) {
        if (!result.empty()) result += u',';
        result += IntToStr(v);
    }
    return result;
}

String TIntegerListCL::CSV(const String& AList, const String& AClassName, const String& AMethod) {
    return Join(Parse(AList, AClassName, AMethod));
}
