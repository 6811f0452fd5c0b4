#include "net/http_request.h"

#include <cstring>

namespace {

constexpr int kHttpPort = 80;

}  // namespace

std::string qvl_http_host_field(const char* host, int port) {
  // Only an IPv6 literal holds a colon; without brackets its last group
  // would read as a port.
  const bool ipv6 = std::strchr(host, ':') != nullptr;
  std::string field;
  if (ipv6) field += '[';
  field += host;
  if (ipv6) field += ']';
  if (port != 0 && port != kHttpPort) {
    field += ':';
    field += std::to_string(port);
  }
  return field;
}

std::string qvl_http_request(const char* host, const char* path, int port) {
  std::string request = "GET ";
  request += path;
  request += " HTTP/1.1\r\nHost: ";
  request += qvl_http_host_field(host, port);
  request += "\r\nAccept: */*\r\nConnection: Close\r\nUser-Agent: Quarvel\r\n\r\n";
  return request;
}
