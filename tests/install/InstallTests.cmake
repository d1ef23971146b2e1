# Installation: `cmake --install` into a scratch folder, and the Debian
# package built, read and installed on this machine. Included from
# tests/CMakeLists.txt, whose folder the paths are relative to.
add_test(NAME install_files COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/installed-files.sh
  ${PROJECT_BINARY_DIR} ${ZOLVAT_APP_ID} ${PROJECT_NAME})
set_tests_properties(install_files PROPERTIES TIMEOUT 60)

if(NOT ZOLVAT_PACKAGE_FILE_NAME)
  return()
endif()
set(package_folder ${PROJECT_BINARY_DIR}/package)
set(package_file ${package_folder}/${ZOLVAT_PACKAGE_FILE_NAME})

# cpack first builds whatever is out of date, which after the test build is
# nothing.
add_test(NAME package_build COMMAND ${CMAKE_CPACK_COMMAND}
  --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake -B ${package_folder})
set_tests_properties(package_build PROPERTIES TIMEOUT 300 FIXTURES_SETUP zolvat_package)

add_test(NAME package_contents COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/package-contents.sh
  ${package_file} ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${PROJECT_VERSION} ${PROJECT_NAME})
set_tests_properties(package_contents PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED zolvat_package)

zolvat_add_test(package_installed install/InstalledPackageTest.cpp PROGRAM TIMEOUT 300)
target_compile_definitions(package_installed PRIVATE ZOLVAT_PACKAGE_FILE="${package_file}")
# It installs the package on this machine, for every user: a test that needs
# the machine without it takes the same lock.
set_tests_properties(package_installed PROPERTIES FIXTURES_REQUIRED zolvat_package
  RESOURCE_LOCK zolvat_system_packages)
