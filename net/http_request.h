// The one request the HTTP client sends.
#pragma once

#include <string>

// The Host field's value for a connection to host at port (0 is 80): an
// IPv6 literal in brackets, and the port unless it is HTTP's own, so that
// a server of several names or ports finds the one asked for.
std::string qvl_http_host_field(const char* host, int port);

// "GET path HTTP/1.1" with the Host field and the client's fixed fields.
std::string qvl_http_request(const char* host, const char* path, int port);
