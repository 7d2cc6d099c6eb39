# Compiler settings shared by every target of the project.

# Warnings on everywhere; -Werror is left to the developer.
add_compile_options(-Wall -Wextra)

# The shared libraries are linked with full RELRO: every relocation, the
# PLT's included, is resolved when the library is loaded and then made
# read-only (the hardened form distributions build their libraries with). No
# symbol lookup is left for a function's first call.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,relro,-z,now")

# __FILE__ relative to the source tree, so native exceptions report stable file names.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(KESTRAVON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer cannot share a process with AddressSanitizer: a build takes one or the other.
if(KESTRAVON_SANITIZE_THREAD)
  if(KESTRAVON_SANITIZE)
    message(FATAL_ERROR "KESTRAVON_SANITIZE and KESTRAVON_SANITIZE_THREAD exclude each other: configure two builds")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
