# Configuring checks the service's origin: a table of origins, each with the
# label it gives or "refused". Run as cmake -DSOURCE_DIR=... -P this file.
set(cases
  "https://www.zolvatxchange.com|zolvatxchange.com"
  "https://zolvatxchange.com:8443|zolvatxchange.com"
  "https://www.trade.zolvatxchange.co.uk|trade.zolvatxchange.co.uk"
  "https://xn--bcher-kva.example|xn--bcher-kva.example"
  "http://127.0.0.1:8080|127.0.0.1"
  "https://WWW.ZolvatXchange.com|refused"
  "https://zolvat_xchange.com|refused"
  "https://-zolvat.com|refused"
  "https://zolvat-.com|refused"
  "https://zolvat..com|refused"
  "https://zolvat.com.|refused"
  "https://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com|refused"
  "https://user@zolvat.com|refused"
  "https://zolvat.com/obm|refused"
  "https://zolvat.com:0|refused"
  "https://zolvat.com:65536|refused"
  "http://127.0.0.1:70000|refused"
  "http://zolvat.com:80|refused")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 origin)
  list(GET fields 1 expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DZOLVAT_SITE_ORIGIN=${origin} -P ${SOURCE_DIR}/cmake/SiteOrigin.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0 AND output MATCHES "\\(label: ([^)]*)\\)")
    set(got "${CMAKE_MATCH_1}")
  elseif(NOT status EQUAL 0)
    set(got "refused")
  else()
    set(got "no label in: ${output}")
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${origin}: expected ${expected}, got ${got}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} origins were not judged as they should be")
endif()
