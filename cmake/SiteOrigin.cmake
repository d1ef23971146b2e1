# The service's origin is fixed when the program is built. Only https is
# accepted for the real service; a loopback http origin is allowed so that the
# tests and the benchmark can serve the pages themselves.
set(ZOLVAT_SITE_ORIGIN "https://www.zolvatxchange.com"
    CACHE STRING "Origin (scheme://host[:port]) of the Zolvat X change service")

# A host name as the engine writes it: lower-case labels of letters, digits
# and inner hyphens, at most 63 characters each, at most 253 in all.
function(zolvat_check_host host)
  string(LENGTH "${host}" length)
  set(label "[a-z0-9]([a-z0-9-]*[a-z0-9])?")
  if(length GREATER 253 OR NOT host MATCHES "^(${label}\\.)*${label}$")
    message(FATAL_ERROR "The host of ZOLVAT_SITE_ORIGIN must be a lower-case DNS name; got \"${host}\"")
  endif()
  string(REPLACE "." ";" labels "${host}")
  foreach(part IN LISTS labels)
    string(LENGTH "${part}" length)
    if(length GREATER 63)
      message(FATAL_ERROR "The host of ZOLVAT_SITE_ORIGIN has a label longer than 63 characters: \"${part}\"")
    endif()
  endforeach()
endfunction()

function(zolvat_check_port port)
  if(NOT port STREQUAL "" AND (port LESS 1 OR port GREATER 65535 OR port MATCHES "^0"))
    message(FATAL_ERROR "The port of ZOLVAT_SITE_ORIGIN must be 1 to 65535; got \"${port}\"")
  endif()
endfunction()

if(ZOLVAT_SITE_ORIGIN MATCHES "^https://([^/:]+)(:([0-9]+))?$")
  set(ZOLVAT_SITE_HOST "${CMAKE_MATCH_1}")
  set(port "${CMAKE_MATCH_3}")
  zolvat_check_host("${ZOLVAT_SITE_HOST}")
elseif(ZOLVAT_SITE_ORIGIN MATCHES "^http://(127\\.0\\.0\\.1):([0-9]+)$")
  set(ZOLVAT_SITE_HOST "${CMAKE_MATCH_1}")
  set(port "${CMAKE_MATCH_2}")
else()
  message(FATAL_ERROR
    "ZOLVAT_SITE_ORIGIN must be https://HOST[:PORT] (or http://127.0.0.1:PORT "
    "for local testing), without a path; got \"${ZOLVAT_SITE_ORIGIN}\"")
endif()
zolvat_check_port("${port}")

# The label shows the service's domain name: the host without its "www.",
# in whatever case it was written.
string(REGEX REPLACE "^[Ww][Ww][Ww]\\." "" ZOLVAT_SITE_DOMAIN "${ZOLVAT_SITE_HOST}")
message(STATUS "Service origin: ${ZOLVAT_SITE_ORIGIN} (label: ${ZOLVAT_SITE_DOMAIN})")
