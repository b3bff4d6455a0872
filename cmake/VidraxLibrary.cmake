include("${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaderCode.cmake")

# Nearly every source includes Qt's headers: with clang, whose precompiled
# headers load lazily, they are parsed once for all libraries, into one
# header of those the libraries include. In the shared (test) build the
# header's inline code is compiled once too, into a library of its own that
# every library links.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_library(vidrax_libpch OBJECT "${CMAKE_CURRENT_LIST_DIR}/LibraryPrecompiledHeader.cpp")
  target_link_libraries(vidrax_libpch PRIVATE Qt5::Core Qt5::Gui Qt5::Widgets)
  set_target_properties(vidrax_libpch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(vidrax_libpch PRIVATE "${CMAKE_CURRENT_LIST_DIR}/LibraryPrecompiledHeader.h")
  if(VIDRAX_SHARED)
    vidrax_pch_code(vidrax_libpch "${CMAKE_CURRENT_BINARY_DIR}/libpch_code.o")
    add_library(vidrax_libpchcode SHARED "${CMAKE_CURRENT_BINARY_DIR}/libpch_code.o")
    set_target_properties(vidrax_libpchcode PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(vidrax_libpchcode PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets)
  endif()
endif()

# vidrax_reuse_library_pch(<target>)
# Has <target> (a library, or a program of its own) read Qt's headers from the
# libraries' precompiled header, and link its code where that is compiled
# once.
function(vidrax_reuse_library_pch target)
  if(TARGET vidrax_libpch)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${target} REUSE_FROM vidrax_libpch)
  endif()
  if(TARGET vidrax_libpchcode)
    target_link_libraries(${target} PRIVATE vidrax_libpchcode)
  endif()
endfunction()

# vidrax_add_library(<folder> <link dependencies...>)
# Builds the library "vidrax_<folder>" from every source below <folder>/: static
# for the program, shared when VIDRAX_SHARED is on. The test build is shared,
# since hundreds of test programs each carrying a static copy of every library
# (with sanitizers and line tables) fill tens of gigabytes of disk.
# A folder with no sources yet becomes an interface library, so the dependency
# graph is complete from the start and later work only adds files.
function(vidrax_add_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_SOURCE_DIR}/${folder}/*.h"
       "${CMAKE_SOURCE_DIR}/${folder}/*.ui"
       "${CMAKE_SOURCE_DIR}/${folder}/*.qrc")
  set(target vidrax_${folder})
  set(deps)
  foreach(dep IN LISTS ARGN)
    if(TARGET vidrax_${dep})
      list(APPEND deps vidrax_${dep})
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    if(VIDRAX_SHARED)
      add_library(${target} SHARED ${sources})
    else()
      add_library(${target} STATIC ${sources})
    endif()
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${deps})
    set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${CMAKE_SOURCE_DIR}/${folder}")
    vidrax_reuse_library_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()
