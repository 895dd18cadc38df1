// Conversions with MultiByteToWideChar and WideCharToMultiByte; detection
// with the system's MLang.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <mlang.h>

#include <string>

#include "platform/text_codec.h"

namespace vantelle {

namespace {

// UTF-16 is the system's own wide form, no code page; ISO-2022-JP is read
// through its EUC-JP form (the reader undoes its escape sequences), since
// the ISO-2022-JP code pages keep no shift state from one call to the next.
constexpr UINT kNoCodePage = 0;

UINT code_page_of(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return CP_UTF8;
    case TextEncoding::kEucJp:
      return 20932;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
    case TextEncoding::kIso2022Jp:
      return kNoCodePage;
    case TextEncoding::kCp932:
      break;
  }
  return 932;
}

bool is_utf16(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
}

class Win32Converter : public TextConverter {
 public:
  Win32Converter(TextEncoding from, TextEncoding to)
      : from_(from), from_cp_(code_page_of(from)), to_cp_(code_page_of(to)) {}

  void convert(std::string_view text, std::string& out) override {
    if (text.empty()) return;
    std::wstring wide;
    // The whole text at once when it converts cleanly, the common case.
    if (to_wide(text, wide) && from_wide(wide, out)) return;
    size_t i = 0;
    while (i < text.size()) {
      size_t n = char_length(from_, text.substr(i));
      if (n == 0 || n > text.size() - i || !to_wide(text.substr(i, n), wide)) {
        size_t broken = broken_length(from_, text.substr(i));
        out.append(text.substr(i, broken));  // a byte that does not decode is kept
        i += broken;
        continue;
      }
      append_chars(wide, out);
      i += n;
    }
  }

 private:
  bool to_wide(std::string_view text, std::wstring& wide) const {
    if (is_utf16(from_)) return units_of(text, wide);
    int size = static_cast<int>(text.size());
    wide.resize(text.size());
    int n =
        ::MultiByteToWideChar(from_cp_, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return n > 0;
  }

  // UTF-16 bytes as wide characters; false for a cut unit or a surrogate
  // without its partner, as the code pages' strict reading fails.
  bool units_of(std::string_view text, std::wstring& wide) const {
    wide.clear();
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size();) {
      size_t n = char_length(from_, text.substr(i));
      if (n == 0 || n > text.size() - i) return false;
      for (size_t end = i + n; i < end; i += 2) {
        auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
        wide += static_cast<wchar_t>(from_ == TextEncoding::kUtf16Be ? a << 8 | b : b << 8 | a);
      }
    }
    return !wide.empty();
  }

  // Appends `wide` in the target code page; false, appending nothing, when
  // some character of it has no form there.
  bool from_wide(std::wstring_view wide, std::string& out) const {
    BOOL lossy = FALSE;
    bool utf8 = to_cp_ == CP_UTF8;
    // Without this flag a similar-looking character could be substituted and `lossy` stay false.
    // For UTF-8 the call rejects both the flag and a non-null `lossy` pointer.
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int wide_size = static_cast<int>(wide.size());
    int size = ::WideCharToMultiByte(to_cp_, flags, wide.data(), wide_size, nullptr, 0, nullptr,
                                     utf8 ? nullptr : &lossy);
    if (size <= 0 || lossy) return false;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(size));
    ::WideCharToMultiByte(to_cp_, flags, wide.data(), wide_size, out.data() + at, size, nullptr,
                          nullptr);
    return true;
  }

  // Appends the characters of `wide` one by one, a reference for each one
  // that has no form in the target.
  void append_chars(std::wstring_view wide, std::string& out) const {
    for (size_t i = 0; i < wide.size();) {
      bool pair = i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] <= 0xDBFF;
      size_t n = pair ? 2 : 1;
      if (!from_wide(wide.substr(i, n), out)) {
        // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, written as "&#128512;".
        unsigned long code =
            pair ? 0x10000 + ((wide[i] - 0xD800UL) << 10) + (wide[i + 1] - 0xDC00UL) : wide[i];
        out += "&#" + std::to_string(code) + ";";
      }
      i += n;
    }
  }

  TextEncoding from_;
  UINT from_cp_;
  UINT to_cp_;
};

// CLSID_CMultiLanguage and IID_IMultiLanguage2, which not every import
// library carries.
const CLSID kClsidMultiLanguage = {
    0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
const IID kIidMultiLanguage2 = {
    0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

std::string charset_of_code_page(UINT code_page) {
  switch (code_page) {
    case 932:
      return "SHIFT_JIS";
    case 20932:
    case 51932:
      return "EUC-JP";
    case CP_UTF8:
      return "UTF-8";
  }
  return "CP" + std::to_string(code_page);
}

}  // namespace

std::unique_ptr<TextConverter> open_text_converter(TextEncoding from, TextEncoding to) {
  if (from == TextEncoding::kIso2022Jp || code_page_of(to) == kNoCodePage) return nullptr;
  if (!is_utf16(from) && !::IsValidCodePage(code_page_of(from))) return nullptr;
  if (!::IsValidCodePage(code_page_of(to))) return nullptr;
  return std::make_unique<Win32Converter>(from, to);
}

std::string guess_charset(std::string_view sample) {
  HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string name;
  IMultiLanguage2* ml = nullptr;
  if (SUCCEEDED(::CoCreateInstance(kClsidMultiLanguage, nullptr, CLSCTX_INPROC_SERVER,
                                   kIidMultiLanguage2, reinterpret_cast<void**>(&ml)))) {
    DetectEncodingInfo found[4];
    INT count = 4;
    INT size = static_cast<INT>(sample.size());
    // Success codes other than S_OK count as no answer, leaving the name empty.
    if (ml->DetectInputCodepage(MLDETECTCP_NONE, 0, const_cast<CHAR*>(sample.data()), &size, found,
                                &count) == S_OK &&
        count > 0) {
      name = charset_of_code_page(found[0].nCodePage);
    }
    ml->Release();
  }
  // Only a successful initialisation, S_FALSE included, needs balancing. It fails if the thread
  // already uses another threading model, yet COM is usable then.
  if (SUCCEEDED(init)) ::CoUninitialize();
  return name;
}

}  // namespace vantelle
