// A minimal HTTP/1.1 GET over one connection of the socket layer: one
// request, the answer's status and header read, the body (decoded when it
// comes in chunks) to a file, into a text buffer, or both.
//
// Failures are false (0, an empty or short text) with the reason as the
// socket layer's last error. A download goes to a temporary file beside the
// target and replaces the target only when the transfer ended well, so a
// failed one keeps the old file. A connection that stays silent for the
// time-out (1 to 30000 ms, else 30 s) ends the transfer as a failure, and
// so does a reset, or an end before the body's announced end (10054).
//
// Only a final status of 200-299 is a success; redirects are not followed.
// Any other is a failure with 20000 + status as the last error (20404),
// though the text buffer still receives the error answer's body. An answer
// that cannot be read fails with 20001, a body in another transfer coding
// than chunked with 20002.
#pragma once

#include "core/basic_string.h"

// Port 0 is 80. Host and path with a CR or LF are refused (error 10022):
// they would add header lines of their own. With a file and a buffer, a
// full buffer only stops taking text: the file still gets the whole body,
// or the transfer fails and the old file stays.
bool qvl_http_get(const char* host, const char* path, int port, const char* file_name,
                  char* buffer, int buffer_size, int timeout_ms);

// The body into the file: 1 or 0.
int qvl_http_get_to_file(const BasicString& host, const BasicString& path, int port,
                         const BasicString& file_name, int timeout_ms);
// At most the first n bytes of the body, cut at its first 0 byte; empty
// when nothing arrived (n below 1 keeps nothing).
BasicString qvl_http_get_to_string(const BasicString& host, const BasicString& path, int port,
                                   int n, int timeout_ms);
