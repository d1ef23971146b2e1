# Installation: `cmake --install` into a scratch folder. Included from
# tests/CMakeLists.txt, whose folder the paths are relative to.
add_test(NAME install_files COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/installed-files.sh
  ${PROJECT_BINARY_DIR} ${ZOLVAT_APP_ID} ${PROJECT_NAME})
set_tests_properties(install_files PROPERTIES TIMEOUT 60)
