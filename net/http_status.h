// The first line of an HTTP answer: "HTTP/1.<digit> <three digits>", then
// a blank and a reason or nothing. HTTP/1.0 and HTTP/1.1 servers answer
// alike; anything else (HTTP/0.9's bare body, another protocol's greeting)
// is not an answer this client can read.
#pragma once

#include <string_view>

// The status (100 to 599) of a status line given without its line end;
// -1 for a line of another shape.
int qvl_http_status_of_line(std::string_view line);

// 1xx answers come ahead of the final one and are skipped.
inline bool qvl_http_status_informational(int status) { return status >= 100 && status <= 199; }
inline bool qvl_http_status_success(int status) { return status >= 200 && status <= 299; }
// 204 and 304 answers end at their header whatever its fields say.
inline bool qvl_http_status_without_body(int status) { return status == 204 || status == 304; }
