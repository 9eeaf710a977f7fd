# Installation and packaging of the two libraries.
#
# `cmake --install <build> --prefix <prefix>` puts in place:
#   <prefix>/lib/libZAXPlatformBase.so*, <prefix>/lib/libZAXClnBase.so*
#   <prefix>/include/ZAXPlatformBase/*.h, <prefix>/include/ZAXClnBase/*.h
#   <prefix>/share/ZAXClnBase/msgcatalog/*.msgcat|*.rsccat  (found by the platform layer beside the
#                                                             installed library, no setting needed)
#   <prefix>/lib/cmake/ZAXClnBase/  (find_package(ZAXClnBase CONFIG): imported targets
#                                    ZAXClnBase::ZAXClnBase and ZAXClnBase::ZAXPlatformBase)
#   <prefix>/lib/pkgconfig/ZAXClnBase.pc
#   <prefix>/share/doc/ZAXClnBase/README.md, and html/ (API reference, guide, catalogue pages) when
#                                    scripts/docs.sh has built them (ZAX_DOCS_HTML_DIR)
include(CMakePackageConfigHelpers)

set(ZAX_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZAXClnBase")

# The installed libraries find each other in their own folder whatever the consumer's search path.
set_target_properties(ZAXPlatformBase ZAXClnBase PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ZAXPlatformBase ZAXClnBase
  EXPORT ZAXClnBaseTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/ZAXPlatformBase/ExportedHeaders/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZAXPlatformBase COMPONENT Development
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ZAXDataCompatibilityInfra/ExportedHeaders/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZAXClnBase COMPONENT Development
  FILES_MATCHING PATTERN "*.h")

# The shipped catalogues go where the platform layer looks beside the installed library
# ("<prefix>/share/ZAXClnBase/msgcatalog").
install(FILES ${ZAX_CLNBASE_CATALOGS}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/ZAXClnBase/msgcatalog COMPONENT Runtime)

install(EXPORT ZAXClnBaseTargets
  NAMESPACE ZAXClnBase::
  DESTINATION ${ZAX_INSTALL_CMAKEDIR} COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZAXClnBaseConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZAXClnBaseConfig.cmake
  INSTALL_DESTINATION ${ZAX_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZAXClnBaseConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZAXClnBaseConfig.cmake ${PROJECT_BINARY_DIR}/ZAXClnBaseConfigVersion.cmake
  DESTINATION ${ZAX_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config: paths relative to the prefix the package is installed into.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZAX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(ZAX_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZAX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZAX_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# The prefix stays a placeholder here and is filled in at install time (below).
set(ZAX_PC_PREFIX "@ZAX_PC_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZAXClnBase.pc.in ${PROJECT_BINARY_DIR}/ZAXClnBase.pc @ONLY)
# The prefix line is rewritten at install time so that a `--prefix` given to `cmake --install` wins.
install(CODE "
  file(READ \"${PROJECT_BINARY_DIR}/ZAXClnBase.pc\" zax_pc)
  string(REPLACE \"@ZAX_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" zax_pc \"\${zax_pc}\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/ZAXClnBase.pc\" \"\${zax_pc}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/ZAXClnBase.pc\")
" COMPONENT Development)

# The documentation: the README always, the HTML pages when they were built before the install.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Documentation)
install(DIRECTORY ${ZAX_DOCS_HTML_DIR}/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html COMPONENT Documentation
  OPTIONAL)
