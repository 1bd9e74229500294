# Every library comes from Debian 12's packages (scripts/packages.txt).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg DBus Concurrent Pdf Test WebEngineWidgets)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network DBus)
find_package(Qt6Keychain REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibArchive REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c md4c-html)
# The PDF renderer's system-call filter (src/renderer), linked to the renderer alone.
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
# The renderer's engine, and fontconfig, which the engine finds the fonts a document does not embed
# through and which the confinement asks where they are.
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

find_program(GRPC_CPP_PLUGIN grpc_cpp_plugin REQUIRED)
set(CMAKE_AUTOMOC ON)
