# The libraries the desktop takes from Debian's packages, for a build that has none of them (the
# Android NDK): each is used where a prebuilt one is found, else built here from its source
# release. The archives are Debian's copies of those releases (the same versions the desktop
# links), each pinned by the SHA-256 that Debian's signed source index gives for it, so what is
# built on a phone is the code the desktop's tests ran. A download that does not match its hash
# stops the configure. Nothing here runs in the desktop's own build.
#
# Defines the same names the desktop's lookups do: SDL2::SDL2, PkgConfig::EPOXY, BULLET_INCLUDE_DIRS,
# BULLET_LIBRARIES, RECAST_INCLUDE_DIR (holding recastnavigation/), RECAST_LIB, DETOUR_LIB,
# DETOUR_CROWD_LIB, DETOUR_TILECACHE_LIB, nlohmann_json::nlohmann_json and STB_INCLUDE_DIR.
#
# To try it on a machine that has the libraries, hide them: -DCMAKE_DISABLE_FIND_PACKAGE_<name>=ON
# for SDL2, Bullet, nlohmann_json, Recast, Epoxy and Stb; FETCHCONTENT_SOURCE_DIR_<NAME> points a
# dependency at an unpacked archive instead of downloading it.
include(FetchContent)
# Bullet and Recast ask for CMake versions older than 3.5, which CMake 4 refuses without this.
set(CMAKE_POLICY_VERSION_MINIMUM 3.5)

# Debian's pool, then snapshot.debian.org, which keeps every file the pool ever held (by SHA-1)
# after a release leaves it.
set(ALDEIA_DEBIAN_POOL "https://deb.debian.org/debian/pool/main" CACHE STRING "Where Debian's source archives are fetched from")

# name: FetchContent's; dir: the package's folder in the pool; file: the archive.
function(aldeia_declare_debian_source name dir file sha256 sha1)
  FetchContent_Declare(${name}
    URL "${ALDEIA_DEBIAN_POOL}/${dir}/${file}" "https://snapshot.debian.org/file/${sha1}"
    URL_HASH SHA256=${sha256}
    DOWNLOAD_NAME "${file}"
    DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
endfunction()

aldeia_declare_debian_source(sdl2 libs/libsdl2 libsdl2_2.26.5+dfsg.orig.tar.gz
  b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3 94e1072cf14f8a2e9c3f02a53a9bb3aad09c7ca9)
aldeia_declare_debian_source(bullet b/bullet bullet_3.24+dfsg.orig.tar.xz
  43c1edae2024ba18bb5d7bfd3bb2394b066a79151a29789504a2d8efcdc333d7 90778314ad500a09b993f647c88af74eaa947bb1)
aldeia_declare_debian_source(recast r/recastnavigation recastnavigation_1.5.1+git20210215.e75adf8.orig.tar.gz
  c647e307d6cc62ba00bfd888e82da83844bf1e72f2c98bed2f1d95bac229b950 6fe3181bdf18fe68df3d2225ead130b3370c1cd4)
aldeia_declare_debian_source(epoxy libe/libepoxy libepoxy_1.5.10.orig.tar.gz
  a7ced37f4102b745ac86d6a70a9da399cc139ff168ba6b8002b4d8d43c900c15 f86e817b293eb30ca1e26d159de3a5903ee92f54)
aldeia_declare_debian_source(json n/nlohmann-json3 nlohmann-json3_3.11.2.orig.tar.gz
  d69f9deb6a75e2580465c6c4c5111b89c4dc2fa94e3a85fcd2ffcd9a143d9273 1b0701dc7fdc068aad8ce68fc3e019a038232437)
aldeia_declare_debian_source(stb libs/libstb libstb_0.0~git20220908.8b5f1f3+ds.orig.tar.xz
  6949c8ff9f86d982cff1b384f1301a731cbaf3b3fa4d1728c7b48a02386d31d8 a2799c1619fd54e50d61bef1ebbf70b21ed098c4)

# Built with the game's own rule: a multiply and an add stay two roundings, as on the desktop.
add_compile_options(-ffp-contract=off)

# Static libraries linked into the game's one shared library (SDL2 stays shared: its Java
# activity loads it by name). They go into a shared object, so all of it is position independent.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)

# ---------------------------------------------------------------- SDL2
find_package(SDL2 CONFIG QUIET)
if(NOT SDL2_FOUND)
  set(SDL_SHARED ON CACHE BOOL "" FORCE)
  set(SDL_STATIC OFF CACHE BOOL "" FORCE)
  set(SDL_TEST OFF CACHE BOOL "" FORCE)
  set(SDL2_DISABLE_INSTALL ON CACHE BOOL "" FORCE)
  set(SDL2_DISABLE_UNINSTALL ON CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(sdl2)
endif()

# ---------------------------------------------------------------- Bullet (single precision, as Debian's)
find_package(Bullet QUIET)
if(NOT BULLET_FOUND)
  foreach(off BUILD_BULLET2_DEMOS BUILD_CPU_DEMOS BUILD_OPENGL3_DEMOS BUILD_UNIT_TESTS BUILD_EXTRAS
              BUILD_PYBULLET BUILD_BULLET3 BUILD_ENET BUILD_CLSOCKET INSTALL_LIBS INSTALL_CMAKE_FILES
              USE_DOUBLE_PRECISION USE_GRAPHICAL_BENCHMARK USE_GLUT)
    set(${off} OFF CACHE BOOL "" FORCE)
  endforeach()
  FetchContent_MakeAvailable(bullet)
  set(BULLET_INCLUDE_DIRS ${bullet_SOURCE_DIR}/src)
  set(BULLET_LIBRARIES BulletDynamics BulletCollision LinearMath)
endif()

# ---------------------------------------------------------------- Recast/Detour
if(NOT CMAKE_DISABLE_FIND_PACKAGE_Recast)
  find_path(RECAST_INCLUDE_DIR recastnavigation/DetourNavMesh.h)
  find_library(RECAST_LIB Recast)
  find_library(DETOUR_LIB Detour)
  find_library(DETOUR_CROWD_LIB DetourCrowd)
  find_library(DETOUR_TILECACHE_LIB DetourTileCache)
endif()
if(NOT (RECAST_INCLUDE_DIR AND RECAST_LIB AND DETOUR_LIB AND DETOUR_CROWD_LIB AND DETOUR_TILECACHE_LIB))
  set(RECASTNAVIGATION_DEMO OFF CACHE BOOL "" FORCE)
  set(RECASTNAVIGATION_TESTS OFF CACHE BOOL "" FORCE)
  set(RECASTNAVIGATION_EXAMPLES OFF CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(recast)
  # The game includes the headers as Debian installs them, all in one recastnavigation/ folder.
  set(RECAST_INCLUDE_DIR ${CMAKE_BINARY_DIR}/recast-include CACHE PATH "" FORCE)
  file(GLOB recast_headers ${recast_SOURCE_DIR}/Recast/Include/*.h ${recast_SOURCE_DIR}/Detour/Include/*.h
       ${recast_SOURCE_DIR}/DetourCrowd/Include/*.h ${recast_SOURCE_DIR}/DetourTileCache/Include/*.h)
  file(COPY ${recast_headers} DESTINATION ${RECAST_INCLUDE_DIR}/recastnavigation)
  set(RECAST_LIB Recast CACHE STRING "" FORCE)
  set(DETOUR_LIB Detour CACHE STRING "" FORCE)
  set(DETOUR_CROWD_LIB DetourCrowd CACHE STRING "" FORCE)
  set(DETOUR_TILECACHE_LIB DetourTileCache CACHE STRING "" FORCE)
endif()

# ---------------------------------------------------------------- nlohmann-json and stb (headers)
find_package(nlohmann_json 3 CONFIG QUIET)
if(NOT nlohmann_json_FOUND)
  set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
  set(JSON_Install OFF CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(json)
endif()
if(NOT CMAKE_DISABLE_FIND_PACKAGE_Stb)
  find_path(STB_INCLUDE_DIR stb_truetype.h PATHS /usr/include/stb)
endif()
if(NOT STB_INCLUDE_DIR)
  FetchContent_MakeAvailable(stb)
  set(STB_INCLUDE_DIR ${stb_SOURCE_DIR} CACHE PATH "" FORCE)
endif()

# ---------------------------------------------------------------- libepoxy
# GL's entry points, looked up at run time: on Android it opens libEGL and libGLESv2 itself.
# Its own build is Meson's; the same few steps are done here: the dispatch code is generated
# from the Khronos registries it ships, by its own script.
if(NOT CMAKE_DISABLE_FIND_PACKAGE_Epoxy)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(EPOXY QUIET IMPORTED_TARGET epoxy)
  endif()
endif()
if(NOT TARGET PkgConfig::EPOXY)
  FetchContent_MakeAvailable(epoxy)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(epoxy_gen ${CMAKE_BINARY_DIR}/epoxy-generated)
  file(MAKE_DIRECTORY ${epoxy_gen}/include/epoxy ${epoxy_gen}/src)
  set(epoxy_outputs)
  foreach(api gl egl)
    add_custom_command(
      OUTPUT ${epoxy_gen}/include/epoxy/${api}_generated.h ${epoxy_gen}/src/${api}_generated_dispatch.c
      COMMAND Python3::Interpreter ${epoxy_SOURCE_DIR}/src/gen_dispatch.py --header --source
              --includedir=${epoxy_gen}/include/epoxy --srcdir=${epoxy_gen}/src ${epoxy_SOURCE_DIR}/registry/${api}.xml
      DEPENDS ${epoxy_SOURCE_DIR}/src/gen_dispatch.py ${epoxy_SOURCE_DIR}/registry/${api}.xml
      COMMENT "Generating libepoxy's ${api} dispatch"
      VERBATIM)
    list(APPEND epoxy_outputs ${epoxy_gen}/include/epoxy/${api}_generated.h ${epoxy_gen}/src/${api}_generated_dispatch.c)
  endforeach()
  file(WRITE ${epoxy_gen}/src/config.h
    "#define ENABLE_GLX 0\n#define ENABLE_EGL 1\n#define ENABLE_X11 0\n#define HAVE_KHRPLATFORM_H 1\n")
  add_library(aldeia_epoxy STATIC ${epoxy_SOURCE_DIR}/src/dispatch_common.c ${epoxy_SOURCE_DIR}/src/dispatch_egl.c
              ${epoxy_outputs})
  target_include_directories(aldeia_epoxy PRIVATE ${epoxy_gen}/src ${epoxy_SOURCE_DIR}/src)
  target_include_directories(aldeia_epoxy SYSTEM PUBLIC ${epoxy_gen}/include ${epoxy_SOURCE_DIR}/include)
  target_link_libraries(aldeia_epoxy PRIVATE ${CMAKE_DL_LIBS})
  add_library(PkgConfig::EPOXY ALIAS aldeia_epoxy)
endif()
