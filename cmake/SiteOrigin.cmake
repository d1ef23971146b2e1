# The service's origin is fixed when the program is built. Only https is
# accepted for the real service; a loopback http origin is allowed so that the
# tests and the benchmark can serve the pages themselves.
set(ZOLVAT_SITE_ORIGIN "https://www.zolvatxchange.com"
    CACHE STRING "Origin (scheme://host[:port]) of the Zolvat X change service")

if(ZOLVAT_SITE_ORIGIN MATCHES "^https://([A-Za-z0-9.-]+)(:[0-9]+)?$")
  set(ZOLVAT_SITE_HOST "${CMAKE_MATCH_1}")
elseif(ZOLVAT_SITE_ORIGIN MATCHES "^http://(127\\.0\\.0\\.1):[0-9]+$")
  set(ZOLVAT_SITE_HOST "${CMAKE_MATCH_1}")
else()
  message(FATAL_ERROR
    "ZOLVAT_SITE_ORIGIN must be https://HOST[:PORT] (or http://127.0.0.1:PORT "
    "for local testing), without a path; got \"${ZOLVAT_SITE_ORIGIN}\"")
endif()

# The label shows the service's domain name: the host without its "www.".
string(REGEX REPLACE "^www\\." "" ZOLVAT_SITE_DOMAIN "${ZOLVAT_SITE_HOST}")
message(STATUS "Service origin: ${ZOLVAT_SITE_ORIGIN} (label: ${ZOLVAT_SITE_DOMAIN})")
