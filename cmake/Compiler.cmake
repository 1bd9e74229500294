# Compiler flags, hardening and ccache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Linking with lld: each test program links the archive of generated protocol code, which takes the
# default linker some 20 s of CPU per program and lld about one.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ZENMOR_HAVE_LLD)
if(ZENMOR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # As the default linker does: start-up code, cold paths and exit code each in a run of their own, so
  # that a start touches fewer pages of code.
  add_link_options(-Wl,-z,keep-text-section-prefix)
endif()

# Flags of our own code; generated code gets none of the warnings (see src/app/api/pb).
add_library(zenmor_flags INTERFACE)
target_compile_options(zenmor_flags INTERFACE -Wall -Wextra $<$<BOOL:${ZENMOR_WERROR}>:-Werror>)
# g++ before 13 reports, in optimised builds only, that std::string's operator+ with a literal of one or two
# characters may copy overlapping memory (GCC bug 105329): a false alarm on code every test file writes. The
# check stays on in debug builds and with newer compilers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zenmor_flags INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
# In a batch every source but the first counts as a header, and GCC then warns about each coroutine frame
# that holds a type of the file's anonymous namespace; compiled alone the same file draws no warning.
if(ZENMOR_UNITY_BUILD)
  target_compile_options(zenmor_flags INTERFACE -Wno-subobject-linkage)
endif()

# The test tree (scripts/test) is built with AddressSanitizer and UndefinedBehaviorSanitizer: every target,
# generated code included, so that a heap fault or undefined behaviour stops the test that caused it
# instead of showing later as a crash at exit. It stays unoptimised like the plain debug build: -O1 made the
# instrumented batches compile about 40 % slower for little gain in the suite's run time. Frame pointers
# keep the reports' stacks whole. The program and the benchmarks stay a plain build.
option(ZENMOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZENMOR_SANITIZE)
  set(_zenmor_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(${_zenmor_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${_zenmor_sanitizers})
endif()

add_compile_options(-fstack-protector-strong)
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro,-z,now)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

# Debug builds carry line tables only: full debug info of the generated protocol code makes links slow.
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_DEBUG "-O0 -g1" CACHE STRING "" FORCE)

