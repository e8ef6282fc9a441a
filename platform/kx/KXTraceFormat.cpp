#include "platform/kx/KXTraceFormat.h"

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <wchar.h>

#include "platform/kx/KXTrace.h"

namespace {

size_t const kMaxString = KXTrace::MAX_STRING_ARGUMENT_BYTES;

// A line of text that outgrows its local part on the heap. When memory runs out it keeps
// what it holds and takes no more.
class CLine {
 public:
  CLine() { mLocal[0] = '\0'; }
  ~CLine() {
    if (mData != mLocal) free(mData);
  }
  CLine(CLine const&) = delete;
  CLine& operator=(CLine const&) = delete;

  char const* text() const { return mData; }

  void append(char const* text, size_t length) {
    if (!reserve(length)) length = mCapacity - 1 - mSize;
    memcpy(mData + mSize, text, length);
    mSize += length;
    mData[mSize] = '\0';
  }

  // Appends what snprintf(directive, ...) writes; false when formatting fails.
  bool appendFormatted(char const* directive, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, directive);
    bool const formatted = appendFormattedList(directive, args);
    va_end(args);
    return formatted;
  }

  // Appends what vsnprintf(fmt, args) writes; false when formatting fails.
  bool appendFormattedList(char const* fmt, va_list args) __attribute__((format(printf, 2, 0))) {
    va_list again;
    va_copy(again, args);
    size_t const room = mCapacity - mSize;
    int const n = vsnprintf(mData + mSize, room, fmt, args);
    bool const formatted = n >= 0;
    if (!formatted) {
      mData[mSize] = '\0';
    } else if (static_cast<size_t>(n) < room) {
      mSize += static_cast<size_t>(n);
    } else if (reserve(static_cast<size_t>(n))) {
      vsnprintf(mData + mSize, static_cast<size_t>(n) + 1u, fmt, again);
      mSize += static_cast<size_t>(n);
    } else {
      mSize = mCapacity - 1;  // vsnprintf wrote what fitted
    }
    va_end(again);
    return formatted;
  }

 private:
  // Room for `more` bytes and the NUL; false when memory runs out.
  bool reserve(size_t more) {
    if (mSize + more < mCapacity) return true;
    size_t capacity = mCapacity * 2;
    while (capacity <= mSize + more) capacity *= 2;
    char* const grown =
        static_cast<char*>(mData == mLocal ? malloc(capacity) : realloc(mData, capacity));
    if (grown == nullptr) return false;
    if (mData == mLocal) memcpy(grown, mLocal, mSize + 1);
    mData = grown;
    mCapacity = capacity;
    return true;
  }

  char mLocal[1024];
  char* mData = mLocal;
  size_t mSize = 0;
  size_t mCapacity = sizeof mLocal;
};

// One conversion of a format, taken apart; '*' width and precision already read.
struct SConversion {
  char flags[8] = {};  // each flag once
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  char length[3] = {};
  char conversion = '\0';

  void addFlag(char flag) {
    size_t const count = strlen(flags);
    if (strchr(flags, flag) == nullptr && count + 1 < sizeof flags) flags[count] = flag;
  }
  // "%<flags><width>[.<precision>]<length><conversion>".
  void compose(char (&directive)[48], bool withPrecision) const {
    char widthText[16] = "";
    char precisionText[16] = "";
    if (width >= 0) snprintf(widthText, sizeof widthText, "%d", width);
    if (withPrecision && precision >= 0)
      snprintf(precisionText, sizeof precisionText, ".%d", precision);
    snprintf(directive, sizeof directive, "%%%s%s%s%s%c", flags, widthText, precisionText, length,
             conversion);
  }
};

enum EResult { FORMATTED, FAILED, NOT_TAKEN_APART };

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a decimal field of at most five digits; false for a longer one or a positional
// "n$".
bool readNumber(char const*& p, int& value) {
  value = 0;
  for (int digits = 0; isDigit(*p); ++digits, ++p) {
    if (digits == 5) return false;
    value = value * 10 + (*p - '0');
  }
  return *p != '$';
}

// Takes apart the conversion after a '%' at `p`, reading '*' fields from `args`; the text
// after it, or null when this formatter does not take it apart.
char const* parseConversion(char const* p, va_list* args, SConversion& c) {
  while (*p != '\0' && strchr("-+ #0'", *p) != nullptr) c.addFlag(*p++);
  if (*p == '*') {
    ++p;
    if (isDigit(*p)) return nullptr;  // "*n$"
    int const width = va_arg(*args, int);
    if (width < 0) {
      c.addFlag('-');
      c.width = width == INT_MIN ? -1 : -width;
    } else {
      c.width = width;
    }
  } else if (isDigit(*p)) {
    if (!readNumber(p, c.width)) return nullptr;
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++p;
      if (isDigit(*p)) return nullptr;
      int const precision = va_arg(*args, int);
      c.precision = precision < 0 ? -1 : precision;
    } else if (!readNumber(p, c.precision)) {
      return nullptr;
    }
  }
  static char const* const kLengths[] = {"hh", "ll", "h", "l", "j", "z", "t", "L", "q"};
  for (char const* length : kLengths) {
    size_t const n = strlen(length);
    if (strncmp(p, length, n) == 0) {
      memcpy(c.length, length, n);
      p += n;
      break;
    }
  }
  c.conversion = *p;
  return *p == '\0' ? nullptr : p + 1;
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// A string argument, cut when it is longer than the bound; `directive` is the conversion's
// own, written for a value that is not cut.
bool appendString(CLine& line, char const* directive, SConversion const& c, char const* value) {
  if (value == nullptr) value = "(null)";
  size_t const length =
      c.precision >= 0 ? strnlen(value, static_cast<size_t>(c.precision)) : strlen(value);
  if (length <= kMaxString) {
    return line.appendFormatted(directive, value);
  }
  // The first byte left out must not continue a character that is kept in part.
  size_t kept = kMaxString;
  for (int i = 0; i < 3 && kept > 0 && isContinuationByte(value[kept]); ++i) --kept;
  char cut[kMaxString + 48];
  memcpy(cut, value, kept);
  snprintf(cut + kept, sizeof cut - kept, "... (%zu bytes)", length);
  char withoutPrecision[48];
  c.compose(withoutPrecision, false);
  return line.appendFormatted(withoutPrecision, static_cast<char const*>(cut));
}

bool isLong(SConversion const& c) {
  return strcmp(c.length, "l") == 0;
}
bool isLongLong(SConversion const& c) {
  return strcmp(c.length, "ll") == 0 || strcmp(c.length, "q") == 0 || strcmp(c.length, "L") == 0;
}

bool appendSigned(CLine& line, char const* directive, SConversion const& c, va_list* args) {
  if (isLong(c)) return line.appendFormatted(directive, va_arg(*args, long));
  if (isLongLong(c)) return line.appendFormatted(directive, va_arg(*args, long long));
  if (c.length[0] == 'j') return line.appendFormatted(directive, va_arg(*args, intmax_t));
  if (c.length[0] == 'z') return line.appendFormatted(directive, va_arg(*args, ssize_t));
  if (c.length[0] == 't') return line.appendFormatted(directive, va_arg(*args, ptrdiff_t));
  return line.appendFormatted(directive, va_arg(*args, int));  // hh and h arrive as int
}

bool appendUnsigned(CLine& line, char const* directive, SConversion const& c, va_list* args) {
  if (isLong(c)) return line.appendFormatted(directive, va_arg(*args, unsigned long));
  if (isLongLong(c)) return line.appendFormatted(directive, va_arg(*args, unsigned long long));
  if (c.length[0] == 'j') return line.appendFormatted(directive, va_arg(*args, uintmax_t));
  if (c.length[0] == 'z') return line.appendFormatted(directive, va_arg(*args, size_t));
  if (c.length[0] == 't') return line.appendFormatted(directive, va_arg(*args, ptrdiff_t));
  return line.appendFormatted(directive, va_arg(*args, unsigned int));
}

// One conversion with its argument.
EResult appendConversion(CLine& line, SConversion const& c, va_list* args) {
  char directive[48];
  c.compose(directive, true);
  bool formatted = true;
  switch (c.conversion) {
    case '%':
      line.append("%", 1);
      break;
    case 'd':
    case 'i':
      formatted = appendSigned(line, directive, c, args);
      break;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      formatted = appendUnsigned(line, directive, c, args);
      break;
    case 'c':
      formatted = isLong(c) ? line.appendFormatted(directive, va_arg(*args, wint_t))
                            : line.appendFormatted(directive, va_arg(*args, int));
      break;
    case 's':
      if (c.length[0] != '\0') return NOT_TAKEN_APART;  // wide strings
      formatted = appendString(line, directive, c, va_arg(*args, char const*));
      break;
    case 'p':
      formatted = line.appendFormatted(directive, va_arg(*args, void*));
      break;
    case 'n':
      (void)va_arg(*args, void*);  // a trace line writes into no argument
      break;
    case 'a':
    case 'A':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      formatted = strcmp(c.length, "L") == 0
                      ? line.appendFormatted(directive, va_arg(*args, long double))
                      : line.appendFormatted(directive, va_arg(*args, double));
      break;
    default:
      return NOT_TAKEN_APART;
  }
  return formatted ? FORMATTED : FAILED;
}

EResult formatEach(CLine& line, char const* fmt, va_list* args) {
  char const* p = fmt;
  while (*p != '\0') {
    char const* const percent = strchr(p, '%');
    if (percent == nullptr) {
      line.append(p, strlen(p));
      break;
    }
    line.append(p, static_cast<size_t>(percent - p));
    SConversion conversion;
    p = parseConversion(percent + 1, args, conversion);
    if (p == nullptr) return NOT_TAKEN_APART;
    EResult const result = appendConversion(line, conversion, args);
    if (result != FORMATTED) return result;
  }
  return FORMATTED;
}

}  // namespace

namespace KXTraceFormat {

void formatLine(char const* fmt, va_list args, Deliver deliver, void* context) {
  va_list whole;
  va_copy(whole, args);
  va_list each;
  va_copy(each, args);
  EResult result;
  {
    CLine line;
    result = formatEach(line, fmt, &each);
    if (result != NOT_TAKEN_APART) deliver(result == FORMATTED ? line.text() : "", context);
  }
  va_end(each);
  if (result == NOT_TAKEN_APART) {
    CLine line;
    deliver(line.appendFormattedList(fmt, whole) ? line.text() : "", context);
  }
  va_end(whole);
}

}  // namespace KXTraceFormat
