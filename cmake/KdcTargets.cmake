# A library per folder. Each folder's CMakeLists.txt declares its libraries and their link
# lines, then adds its files:
#
#   kdc_core_library(kdc_intercom LINKS kdc_base)                        # no widgets
#   kdc_widget_library(kdc_intercom_widgets LINKS kdc_intercom kdc_widgets)
#   kdc_core_sources(ukdcpframes.cpp ukdcpframes.h)                      # into kdc_intercom
#   kdc_gui_sources(vkaconfigwidget.cpp vkaconfigwidget.h vkaconfigwidget.ui)
#
# The link lines are the allowed edges between folders. A library's public include path
# holds only its own headers (links under build/include/<library>/ spelled as in the source
# tree, "intercom/ukdcpframes.h"), so a header of a folder not linked is not found and an
# include across a forbidden edge fails to compile. Core libraries link Qt Core, Network and
# Xml only, so <QWidget> is not found there either. A widget library's forms are its own:
# uic runs only for the forms it lists, and the generated ui_*.h stay private to it.

set(KDC_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(KDC_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(KDC_FORMS_ROOT ${CMAKE_BINARY_DIR}/forms)
# Rebuilt at every configure, so a header that moved or went away leaves no link behind.
file(REMOVE_RECURSE ${KDC_INCLUDE_ROOT} ${KDC_FORMS_ROOT})

# The public include directory of a library: its own headers only.
function(kdc_library_includes name)
  file(MAKE_DIRECTORY ${KDC_INCLUDE_ROOT}/${name})
  target_include_directories(${name} PUBLIC ${KDC_INCLUDE_ROOT}/${name})
endfunction()

# kdc_core_library(name [LINKS libraries...]): the folder's library without widgets. LINKS
# names the kdc_ core libraries below it (and anything else it needs that is no Qt module
# beyond Core, Network and Xml). With KDC_SANITIZED_CORE a twin name_asan is made of the same
# sources with ASan/UBSan (and Qt's bounds asserts forced on), linking the twins of its
# kdc_ libraries: the protocol tests link the twins, so a read past the end of a datagram
# fails.
function(kdc_core_library name)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  add_library(${name} STATIC)
  kdc_library_includes(${name})
  target_link_libraries(${name} PUBLIC Qt5::Core Qt5::Network Qt5::Xml ${L_LINKS})
  set_property(DIRECTORY PROPERTY KDC_CORE_LIBRARY ${name})
  if(KDC_SANITIZED_CORE)
    set(twin ${name}_asan)
    add_library(${twin} STATIC)
    target_include_directories(${twin} PUBLIC ${KDC_INCLUDE_ROOT}/${name})
    kdc_sanitized_names(links ${L_LINKS})
    target_link_libraries(${twin} PUBLIC Qt5::Core Qt5::Network Qt5::Xml ${links})
    target_compile_options(${twin} PUBLIC ${KDC_SANITIZE_FLAGS})
    target_compile_definitions(${twin} PUBLIC QT_FORCE_ASSERTS)
    target_link_options(${twin} PUBLIC ${KDC_SANITIZE_FLAGS})
    if(KDC_FUZZ)
      # Coverage for libFuzzer in the code under test; the fuzz target links the runtime.
      target_compile_options(${twin} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endif()
endfunction()

# kdc_widget_library(name [LINKS libraries...]): the folder's widget part (or a folder of
# widgets only): Qt Gui and Widgets, and the libraries named.
function(kdc_widget_library name)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  add_library(${name} STATIC)
  kdc_library_includes(${name})
  target_link_libraries(${name} PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets ${L_LINKS})
  file(MAKE_DIRECTORY ${KDC_FORMS_ROOT}/${name})
  set_target_properties(${name} PROPERTIES AUTOUIC ON AUTOUIC_SEARCH_PATHS ${KDC_FORMS_ROOT}/${name})
  set_property(DIRECTORY PROPERTY KDC_GUI_LIBRARY ${name})
endfunction()

# kdc_sanitized_names(out names...): the names with each kdc_ core library replaced by its twin.
function(kdc_sanitized_names out)
  set(result)
  foreach(l IN LISTS ARGN)
    if(l MATCHES "^kdc_" AND NOT l MATCHES "_asan$")
      list(APPEND result ${l}_asan)
    else()
      list(APPEND result ${l})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Adds files to a library: headers are exposed on its include path, forms (.ui, looked for in
# forms/) are linked where only this library's uic looks.
function(kdc_library_files name)
  foreach(f IN LISTS ARGN)
    if(f MATCHES "\\.ui$" AND NOT IS_ABSOLUTE "${f}" AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      set(abs ${CMAKE_SOURCE_DIR}/forms/${f})
    else()
      get_filename_component(abs "${f}" ABSOLUTE)
    endif()
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no file ${f} for ${name}")
    endif()
    target_sources(${name} PRIVATE ${abs})
    if(abs MATCHES "\\.h$")
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
      get_filename_component(dir ${KDC_INCLUDE_ROOT}/${name}/${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${abs} ${KDC_INCLUDE_ROOT}/${name}/${rel} SYMBOLIC)
    elseif(abs MATCHES "\\.ui$")
      get_filename_component(base ${abs} NAME)
      file(CREATE_LINK ${abs} ${KDC_FORMS_ROOT}/${name}/${base} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# kdc_core_sources(files...): sources of this folder's core library (and of its twin).
function(kdc_core_sources)
  get_property(lib DIRECTORY PROPERTY KDC_CORE_LIBRARY)
  if(NOT lib)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: declare the folder's library first: kdc_core_library(kdc_<folder> LINKS ...)")
  endif()
  kdc_library_files(${lib} ${ARGN})
  if(TARGET ${lib}_asan)
    foreach(f IN LISTS ARGN)
      get_filename_component(abs "${f}" ABSOLUTE)
      target_sources(${lib}_asan PRIVATE ${abs})
    endforeach()
  endif()
endfunction()

# kdc_gui_sources(files...): panels, dialogs, delegates, windows, video widgets and their
# forms, into this folder's widget library.
function(kdc_gui_sources)
  get_property(lib DIRECTORY PROPERTY KDC_GUI_LIBRARY)
  if(NOT lib)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: declare the folder's library first: kdc_widget_library(kdc_<folder>_widgets LINKS ...)")
  endif()
  kdc_library_files(${lib} ${ARGN})
endfunction()

# kdc_add_test(name SOURCES a.cpp ... [LIBS ...] [GUI] [SANITIZED] [XVFB] [MEMCHECK]
#              [DEPENDS targets...] [LABELS l...] [TIMEOUT s])
#   LIBS       the libraries the test uses (kdc_intercom, kdc_app, ...)
#   GUI        runs on the offscreen platform
#   SANITIZED  links the sanitized twins of its kdc_ core libraries (protocol-level tests)
#   XVFB       runs under xvfb-run (screenshots, video)
#   MEMCHECK   runs under valgrind
#   DEPENDS    targets the test runs (the simulator, the program, the translation)
# Tests that need network namespaces use tools/netns/netnssite.h and skip without root.
function(kdc_add_test name)
  cmake_parse_arguments(T "GUI;SANITIZED;XVFB;MEMCHECK" "TIMEOUT" "SOURCES;LABELS;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(T_SANITIZED AND KDC_SANITIZED_CORE)
    set(libs)
    foreach(l IN LISTS T_LIBS)
      if(TARGET ${l}_asan)
        list(APPEND libs ${l}_asan)
      elseif(l MATCHES "^kdc_")
        message(FATAL_ERROR "${name}: SANITIZED, but ${l} has no sanitized twin (a widget library?)")
      else()
        list(APPEND libs ${l})
      endif()
    endforeach()
    target_link_libraries(${name} PRIVATE ${libs} Qt5::Test kdc_testsupport_asan)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test kdc_testsupport)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_XVFB)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb-run-test $<TARGET_FILE:${name}>)
  elseif(T_MEMCHECK)
    find_program(KDC_VALGRIND valgrind REQUIRED)
    add_test(NAME ${name} COMMAND ${KDC_VALGRIND} -q --error-exitcode=1 $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env "KDC_BIN_DIR=${CMAKE_BINARY_DIR}/bin" "KDC_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1")
  if(T_GUI AND NOT T_XVFB)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
