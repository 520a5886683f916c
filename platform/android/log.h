// Desktop stand-in for the Android log API: the toolkit includes it as <android/log.h>,
// as it would on a phone. Each message becomes one line on standard error,
// "<priority letter>/<tag>: <text>"; tests can capture entries (android/log/LogCapture.h).
#pragma once

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

// Android log priorities; the toolkit's six levels use 2 to 7.
typedef enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT = 1,
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG = 3,
    ANDROID_LOG_INFO = 4,
    ANDROID_LOG_WARN = 5,
    ANDROID_LOG_ERROR = 6,
    ANDROID_LOG_FATAL = 7,
    ANDROID_LOG_SILENT = 8,
} android_LogPriority;

// Writes the text as it is (no formatting). Returns the number of bytes written.
int __android_log_write(int prio, const char* tag, const char* text);

// printf-style; the whole formatted text is one entry, never truncated.
int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

#ifdef __cplusplus
}
#endif
