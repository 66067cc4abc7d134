// Fuzzing of the foundation's text helpers (TString): names, trimming and stripping, searching,
// splitting and joining, dates and numbers read from typed text, validators and encoders.
#include "FuzzInput.h"
#include "foundation/StringCL.h"

// Spends each input on one group of TString calls and throws the results away, so a finding shows
// only as a crash, a sanitizer report or an exception of a type other than Exception. The leading
// bytes choose the group and its small numeric arguments, and the texts after them are shared by
// the groups. The harness itself keeps nothing from one run to the next. Input too short for a
// part yields zero or an empty text there, so even an empty input makes a call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput In(Data, Size);
    const uint8_t How = In.Byte();
    const uint8_t N = In.Byte();
    const Char C = In.Character();
    // A is read before B, each ending at a NUL byte. The bytes 05 00 2C 00 61 00 62 00 3C 69 3E
    // give How 5, N 0, C a comma, A "a", B "b" and S "<i>", which goes to StripHTMLTags.
    const String A = In.Text(), B = In.Text();
    const String S = In.Rest();
    // One try covers the whole switch: an Exception from the first call of a case skips that
    // case's remaining calls.
    try {
        // Changing the divisor or renumbering cases gives saved corpus inputs a different meaning.
        switch (How % 40) {
        case 0: (void)TString::FormatFullName(A, B, S, A); break;
        case 1: (void)TString::StripBrackets(S); break;
        case 2: (void)TString::StripInvalidFileChars(S, A); break;
        case 3: (void)TString::StripInvalidChars(S, A, B); break;
        case 4: (void)TString::StripInvalidSQLChars(S); break;
        case 5: (void)TString::StripHTMLTags(S); break;
        case 6: (void)TString::StripRTFTags(S); break;
        case 7: (void)TString::RightTrimChars(S, A); break;
        case 8: (void)TString::QualifyString(S); break;
        case 9: (void)TString::ExtractNumbers(S); break;
        case 10: (void)TString::UpcaseFirstChar(S); break;
        case 11: (void)TString::RemoveCountryCodeFromPhoneMask(S); break;
        // N is promoted to int, so the width runs from -16 to 239 and takes in negative ones.
        case 12: (void)TString::LeftPadStr(S, C, N - 16); break;
        case 13: (void)TString::ConcatWithWildcard(A, B, S); break;
        case 14:
            (void)TString::CountPos(A, S);
            (void)TString::LastPos(A, S);
            break;
        case 15: (void)TString::PosCSV(A, S, N, B); break;
        // N supplies two independent numbers from 0 to 3: 193 gives 1 and 3. Bit 64 of How remains
        // free as a flag: 16 and 96 both land here, with false and true.
        case 16: (void)TString::PosToken(A, S, N % 4, N / 64, Variant(B), Variant(A), (How & 64) != 0); break;
        case 17: {
            String X = S;
            (void)TString::ResolveNextToken(X, C);
            break;
        }
        case 18: {
            // The pieces are split at A but joined with C, so the joined text need not equal S.
            const auto Parts = TString::Explode(S, A);
            (void)TString::Implode(Parts, C);
            (void)TString::ArrayToCSV(A, B, A, Parts);
            (void)TString::StringArrayElementMaxLength(Parts);
            (void)TString::TextInString(Parts, S);
            break;
        }
        case 19: (void)TString::QualifyDate(42004.5, S, A); break;
        case 20: (void)TString::QualifyTime(S); break;
        case 21: (void)TString::QualifyDateTime(S); break;
        case 22: (void)TString::QualifyYear(S); break;
        case 23:
            (void)TString::ToDateTime(S);
            (void)TString::ToTime(S);
            break;
        case 24: (void)TString::ValidFileName(S); break;
        case 25: (void)TString::ValidEmailAddress(S); break;
        case 26: {
            String Message;
            (void)TString::ValidCreditCard(S, Message);
            break;
        }
        case 27: {
            String X = S;
            (void)TString::ValidEANNumber(S, N % 20);
            (void)TString::ValidateEAN(X, N % 20, (How & 64) != 0);
            break;
        }
        case 28: (void)TString::ValidNumberCSV(S, C); break;
        case 29: (void)TString::EscapeString(S); break;
        case 30: (void)TString::ConvertParam(S); break;
        case 31: (void)TString::ConvertTo7Bit(S); break;
        case 32: {
            int Discard = 0;
            // The encoder gets the UTF-8 bytes of S, not the decoded bytes, so its input doesn't
            // depend on what decoding yields.
            const auto Bytes = TString::MIMEDeCode(S, Discard);
            const std::string Raw = U8(S);
            const TMimeBytes M(Raw.begin(), Raw.end());
            (void)TString::MIMEEncode(&M, static_cast<int>(M.size()));
            break;
        }
        case 33:
            (void)TString::ToCurrDef(S, Currency());
            (void)TString::ToCurr(S);
            break;
        case 34: {
            Currency Value;
            String Code;
            TString::ExtractCurrencyNumberAndCurrencyCode(S, Value, Code);
            break;
        }
        case 35:
            (void)TString::IsNumeric(S);
            (void)TString::Unique(S);
            (void)TString::CharacterCount(C, S);
            break;
        case 36: {
            String X = S;
            (void)TString::CompareStr(X, A, TCompareOptionSet::FromBits(N));
            break;
        }
        case 37:
            (void)TString::TagAdd(A, S);
            {
                String Out;
                (void)TString::TaggedToString(A, S, Out);
            }
            break;
        case 38:
            (void)TString::Empty(S);
            (void)TString::StripInvalidComponentNameChars(S, A);
            break;
        // Reached only by remainder 39: How 39 passes false, 79 true.
        default: (void)TString::StripInvalidChars(S, A, (How & 64) != 0, C, B); break;
        }
    } catch (const Exception&) {
        // A documented failure of bad input.
    }
    // Zero also after a caught Exception, so libFuzzer may keep such inputs in its corpus.
    return 0;
}
