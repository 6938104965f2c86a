#include "data/reading/Words.h"

#include "base/Utf8.h"
#include "data/reading/TextClasses.h"

namespace reading {

TextCount CountText(std::string_view text) {
    // Where the walk stands: outside a word, in one, just past a joiner
    // inside one, or just past a number's separator after a digit.
    enum class State { Out, In, Joined, JoinedNumber };
    TextCount count;
    State state = State::Out;
    char32_t last = 0; // the last letter or digit of the word
    size_t breaks = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        char32_t c;
        if (byte < 0x80) {
            c = byte;
            ++i;
            breaks += byte == '\r' || byte == '\n';
        } else {
            c = utf8::Next(text, i);
        }
        ++count.characters;
        switch (ClassOf(c)) {
        case TextClass::Letter:
            // After "3." a digit goes on with the number; a letter starts anew.
            if (state == State::Out || (state == State::JoinedNumber && !IsDigit(c)))
                ++count.words;
            state = State::In;
            last = c;
            break;
        case TextClass::Joiner:
            state = state == State::In ? State::Joined : State::Out;
            break;
        case TextClass::NumberJoiner:
            state = state == State::In && IsDigit(last) ? State::JoinedNumber : State::Out;
            break;
        case TextClass::Mark:
            break;
        case TextClass::Ideograph:
            ++count.words;
            state = State::Out;
            break;
        case TextClass::Separator:
            state = State::Out;
            break;
        }
    }
    count.characters -= breaks;
    return count;
}

} // namespace reading
