// The string guts and the strings, compiled for 8-bit and UTF-16 text.
#include "routeserver/framework/QuorvString.h"

#include <cctype>

template <typename C>
StringGuts<C>& StringGuts<C>::operator=(const StringGuts& other) {
    text_ = other.text_;
    length_ = other.length_;
    return *this;
}

template <typename C>
StringGuts<C>* StringGuts<C>::share() {
    refs_.fetch_add(1);
    return this;
}

template <typename C>
void StringGuts<C>::release() {
    if (refs_.fetch_sub(1) == 1) delete this;
}

template <typename C>
StringGuts<C>* StringGuts<C>::takeback() {
    if (refs_.load() == 1) {
        if (text_ != storage_.c_str()) {  // serving text of another: own it now
            storage_.assign(text_, length_);
            Point();
        }
        return this;
    }
    auto* copy = new StringGuts<C>(std::basic_string_view<C>(text_, length_));
    release();
    return copy;
}

template <typename C>
ConstStringGuts<C>::ConstStringGuts(const C* text) {
    if (text) {
        this->text_ = text;
        this->length_ = std::basic_string_view<C>(text).size();
    }
}

template <typename C>
StringGuts<C>* ConstStringGuts<C>::share() {
    return new StringGuts<C>(std::basic_string_view<C>(this->text_, this->length_));
}

template <typename C>
StringGuts<C>* ConstStringGuts<C>::takeback() {
    return new StringGuts<C>(std::basic_string_view<C>(this->text_, this->length_));
}

template <typename C>
TQuorvString<C>& TQuorvString<C>::operator=(const TQuorvString& other) {
    if (guts_ == other.guts_) return *this;
    StringGuts<C>* shared = other.guts_->share();
    guts_->release();
    guts_ = shared;
    return *this;
}

template <typename C>
StringGuts<C>* TQuorvString<C>::Writable() {
    guts_ = guts_->takeback();
    return guts_;
}

template <typename C>
TQuorvString<C> TQuorvString<C>::substr(std::size_t from, std::size_t n) const {
    if (from >= length()) return TQuorvString();
    return TQuorvString(view().substr(from, n));
}

template <typename C>
TQuorvString<C>& TQuorvString<C>::operator+=(std::basic_string_view<C> text) {
    std::basic_string<C> added(text);  // the text may be this string's own
    StringGuts<C>* guts = Writable();
    guts->storage() += added;
    guts->Changed();
    return *this;
}

template <typename C>
void TQuorvString<C>::SetAt(std::size_t index, C c) {
    if (index >= length()) return;
    StringGuts<C>* guts = Writable();
    guts->storage()[index] = c;
    guts->Changed();
}

template <typename C>
void TQuorvString<C>::ToUpper() {
    StringGuts<C>* guts = Writable();
    for (C& c : guts->storage())
        if (c >= C('a') && c <= C('z')) c = static_cast<C>(c - C('a') + C('A'));
    guts->Changed();
}

template <typename C>
TQuorvConstString<C>::TQuorvConstString(const TQuorvConstString& other)
    : TQuorvString<C>(&constGuts_), constGuts_(other.constGuts_) {
    if (other.guts_ != &other.constGuts_) {  // the other was changed: share its own text
        this->guts_ = other.guts_->share();
    }
}

template <typename C>
TQuorvConstString<C>& TQuorvConstString<C>::operator=(const TQuorvConstString& other) {
    if (this == &other) return *this;
    this->guts_->release();
    constGuts_ = other.constGuts_;
    this->guts_ = other.guts_ == &other.constGuts_ ? &constGuts_ : other.guts_->share();
    return *this;
}

QuorvUtilGlobals& QuorvUtilGlobals::Instance() {
    static QuorvUtilGlobals globals;
    return globals;
}

template class StringGuts<char>;
template class StringGuts<char16_t>;
template class ConstStringGuts<char>;
template class ConstStringGuts<char16_t>;
template class TQuorvString<char>;
template class TQuorvString<char16_t>;
template class TQuorvConstString<char>;
template class TQuorvConstString<char16_t>;
