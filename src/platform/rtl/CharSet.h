// A set of the 256 character codes 0 to 255, as the run-time library's character sets; a character
// above 255 is never a member.
#pragma once

#include "platform/rtl/String.h"

#include <bitset>
#include <initializer_list>

class TSysCharSet {
public:
    TSysCharSet() = default;
    TSysCharSet(std::initializer_list<Char> Members) {
        for (Char c : Members) Include(c);
    }
    // Every code from First to Last.
    static TSysCharSet Range(Char First, Char Last) {
        TSysCharSet r;
        for (unsigned c = First; c <= Last && c < 256; ++c) r.FBits.set(c);
        return r;
    }
    // Each character of Members.
    static TSysCharSet Of(StringView Members) {
        TSysCharSet r;
        for (Char c : Members) r.Include(c);
        return r;
    }

    bool Contains(Char C) const { return C < 256 && FBits.test(C); }
    TSysCharSet& Include(Char C) {
        if (C < 256) FBits.set(C);
        return *this;
    }
    TSysCharSet& Exclude(Char C) {
        if (C < 256) FBits.reset(C);
        return *this;
    }
    bool Empty() const { return FBits.none(); }

    friend TSysCharSet operator+(TSysCharSet A, const TSysCharSet& B) {
        A.FBits |= B.FBits;
        return A;
    }
    friend TSysCharSet operator-(TSysCharSet A, const TSysCharSet& B) {
        A.FBits &= ~B.FBits;
        return A;
    }
    friend bool operator==(const TSysCharSet& A, const TSysCharSet& B) = default;

private:
    std::bitset<256> FBits;
};
