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

# The test build compiles a library's sources eight to one translation unit:
# each source's share of the headers and of their inline code is then paid
# once per batch, a good part of a clean build on a small CI machine. The
# sources below define file-local helpers under a name another source of their
# library defines too, so they are compiled on their own.
option(VIDRAX_UNITY_LIBRARIES "Compile the libraries' sources in batches" ${VIDRAX_SHARED})
set(vidrax_unity_lone_sources
    audio/AudioQueueAdding.cpp
    avisynth/sections/AvisynthFieldMatching.cpp avisynth/sections/AvisynthFrameRateChange.cpp
    calls/extraction/MplayerDumpCalls.cpp calls/extraction/TsMuxeRExtractionCalls.cpp
    calls/extraction/VideoExtractionCalls.cpp calls/ffmpeg/FFmpegExtractionCalls.cpp
    calls/ffmpeg/FFmpegFilterOptions.cpp calls/mencoder/MencoderCutSelection.cpp
    calls/mencoder/MencoderFilterChain.cpp calls/mencoder/MplayerFilterFragments.cpp
    calls/muxing/FFmpegMuxing.cpp calls/muxing/Mp4Muxing.cpp
    chapters/tags/TagModelMediator.cpp
    core/model/VidraxModel.cpp
    encoders/cuda/cudaH264LogicService.cpp encoders/vpx/VdxVP8Tab.cpp encoders/x264/AVCLevel.cpp
    encoders/x264/VdxX264Tab.cpp encoders/x264/X264DeviceRules.cpp encoders/x264/X264LookaheadRules.cpp
    encoders/x264/X264RateRules.cpp encoders/xvid/XvidInternalLogicService.cpp
    gui/MainWindowChapterArea.cpp gui/MainWindowEncoderAreas.cpp gui/MainWindowHub.cpp
    gui/preview/PreviewCommand.cpp gui/preview/PreviewControls.cpp gui/preview/PreviewWindow.cpp
    input/analysers/StreamTimingAnalyser.cpp input/analysers/TimeCodeConversion.cpp input/analysers/TimeCodeGrabber.cpp
    input/collectors/VdxDVDInfoCollector.cpp input/interlacing/InterlacingVerdict.cpp
    input/maintab/MainTabMediator.cpp input/maintab/VdxMainTabAnalysis.cpp input/maintab/VdxMainTabInput.cpp
    jobs/checks/DecoderMemoryChecks.cpp jobs/checks/PassthroughRules.cpp jobs/checks/PreJobChecks.cpp
    jobs/checks/VideoChecks.cpp jobs/creation/JobGeneration.cpp jobs/creation/VideoJobCreatorExtraction.cpp
    jobs/execution/ExpectedOutputs.cpp jobs/execution/FFmpegExtractionJoins.cpp
    jobs/execution/JobFileRecord.cpp jobs/execution/JobHandlerChain.cpp jobs/queue/VdxJobManagerTab.cpp
    jobs/queue/VdxJobManagerTabActions.cpp
    subtitles/SubtitleExtractor.cpp subtitles/SubtitleMediator.cpp)
list(TRANSFORM vidrax_unity_lone_sources PREPEND "${CMAKE_SOURCE_DIR}/")
set_property(SOURCE ${vidrax_unity_lone_sources} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)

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
    if(VIDRAX_UNITY_LIBRARIES)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    vidrax_reuse_library_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()
