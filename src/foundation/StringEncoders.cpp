// Encoding texts for other systems: the SMS 7-bit alphabet and base64.
#include "foundation/StringCL.h"

#include <array>

namespace {

// The basic character set of the GSM 7-bit default alphabet, by code.
constexpr std::array<Char, 128> GsmAlphabet = {
    u'@',      u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC', u'\u00F2', u'\u00C7',
    u'\n',     u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5', u'\u0394', u'_',      u'\u03A6', u'\u0393',
    u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8', u'\u03A3', u'\u0398', u'\u039E', u'\x1B',   u'\u00C6', u'\u00E6',
    u'\u00DF', u'\u00C9', u' ',      u'!',      u'"',      u'#',      u'\u00A4', u'%',      u'&',      u'\'',
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',      u'0',      u'1',
    u'2',      u'3',      u'4',      u'5',      u'6',      u'7',      u'8',      u'9',      u':',      u';',
    u'<',      u'=',      u'>',      u'?',      u'\u00A1', u'A',      u'B',      u'C',      u'D',      u'E',
    u'F',      u'G',      u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',      u'X',      u'Y',
    u'Z',      u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7', u'\u00BF', u'a',      u'b',      u'c',
    u'd',      u'e',      u'f',      u'g',      u'h',      u'i',      u'j',      u'k',      u'l',      u'm',
    u'n',      u'o',      u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',      u'y',      u'z',      u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

// The index of a character is its six-bit value, and Base64Value is the inverse; the two must stay
// in step.
constexpr char16_t Base64Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The result -1 also covers the equals sign and line breaks, and MIMEDeCode uses it to tell
// characters to skip from data.
int Base64Value(Char c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

const String InvalidMimeCode = u"Invalid Mime Code";

}  // namespace

// Writes one byte per character, holding the character's index in GsmAlphabet; the codes are not
// packed into seven bits. The at sign has code 0, so the result can contain zero bytes and its
// length must be taken from size().
std::string TString::ConvertTo7Bit(const String& AText) {
    std::string r;
    r.reserve(AText.size());
    for (Char c : AText) {
        int code = -1;
        for (size_t i = 0; i < GsmAlphabet.size(); ++i)
            if (GsmAlphabet[i] == c) {
                code = static_cast<int>(i);
                break;
            }
        r += static_cast<char>(code >= 0 ? code : (c & 0xFF));
    }
    return r;
}

String TString::MIMEEncode(PMimeBytes P, int ASize) {
    // The count must lie within the vector behind P. A null P is accepted only together with a
    // size of zero, which gives an empty text.
    if (ASize < 0 || (ASize > 0 && (P == nullptr || static_cast<size_t>(ASize) > P->size())))
        throw EMimeError(u"The " + IntToStr(ASize) + u" bytes to encode are not there");
    String r;
    // Each started group of three bytes takes four characters, so 4 bytes reserve 8.
    r.reserve(static_cast<size_t>(ASize + 2) / 3 * 4);
    for (int i = 0; i < ASize; i += 3) {
        const uint32_t b0 = (*P)[i];
        // Three bytes form a 24-bit group that is cut into four six-bit indexes. Bytes past the
        // end count as zero: the single byte 4D gives the group 4D0000, indexes 19 and 16, and the
        // text "TQ==".
        const uint32_t b1 = i + 1 < ASize ? (*P)[i + 1] : 0;
        const uint32_t b2 = i + 2 < ASize ? (*P)[i + 2] : 0;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        r += Base64Alphabet[(group >> 18) & 63];
        r += Base64Alphabet[(group >> 12) & 63];
        // Padding replaces the characters that would hold no input bits, which keeps the length a
        // multiple of four.
        r += i + 1 < ASize ? Base64Alphabet[(group >> 6) & 63] : u'=';
        r += i + 2 < ASize ? Base64Alphabet[group & 63] : u'=';
    }
    return r;
}

// ADiscard tells the caller how many bytes at the end of the stream come from padding; they are
// still in the stream. "TQ==" yields three bytes with ADiscard 2, so one byte is data. The caller
// owns the stream.
std::unique_ptr<TMemoryStream> TString::MIMEDeCode(const String& ACode, int& ADiscard) {
    // Line breaks and blanks after the padding must not hide it; a text shorter than two characters
    // has no second-to-last character to look at.
    size_t end = ACode.size();
    while (end > 0 && ACode[end - 1] != u'=' && Base64Value(ACode[end - 1]) < 0) --end;
    const bool last = end >= 1 && ACode[end - 1] == u'=';
    const bool secondToLast = end >= 2 && ACode[end - 2] == u'=';
    // Padding must run to the end: in "TQ=A" the equals sign is followed by data.
    if (secondToLast && !last) throw EMimeError(InvalidMimeCode);
    ADiscard = last ? (secondToLast ? 2 : 1) : 0;

    std::vector<int> values;
    values.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        // The last ADiscard characters become zeros so that a padded group still has four values.
        // Other characters outside the alphabet, such as line breaks between lines, give -1 and
        // are left out.
        const int v = i + ADiscard >= end ? 0 : Base64Value(ACode[i]);  // the padding counts as zero bits
        if (v >= 0) values.push_back(v);
    }
    // A last group of two or three characters still holds one or two whole bytes; a single character,
    // or padding on a group that is not whole, is no base64.
    const size_t rest = values.size() % 4;
    // One leftover character carries six bits, too few for a byte. The check counts values, not
    // characters, so skipped line breaks do not upset it.
    if (rest == 1 || (ADiscard > 0 && rest != 0)) throw EMimeError(InvalidMimeCode);

    auto stream = std::make_unique<TMemoryStream>();
    for (size_t i = 0; i < values.size(); i += 4) {
        const size_t n = std::min<size_t>(4, values.size() - i);
        uint32_t group = 0;
        // A short group is filled up with zero bits, which puts its real bits in the high bytes.
        for (size_t k = 0; k < 4; ++k) group = (group << 6) | (k < n ? static_cast<uint32_t>(values[i + k]) : 0);
        const uint8_t bytes[3] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                  static_cast<uint8_t>(group)};
        // Four values give three bytes, three give two and two give one. The unpadded "TQ"
        // therefore writes one byte and needs no ADiscard.
        stream->WriteBuffer(bytes, static_cast<int64_t>(n - 1));
    }
    // Writing left the position at the end; rewinding lets the caller read from the first byte.
    stream->SetPosition(0);
    return stream;
}
