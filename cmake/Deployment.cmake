# Deployment settings of the product, fixed at build time (src/app/core/config.h.in).
set(ZENMOR_SERVICE_HOST "api.zenmor.ru" CACHE STRING "Host name of the service's gRPC endpoint (port 443)")
set(ZENMOR_SERVICE_PORT "443" CACHE STRING "Port of the service's gRPC endpoint")
set(ZENMOR_SERVICE_ORIGIN "https://zenmor.ru" CACHE STRING "Origin of the service's web pages and OAuth redirects")
set(ZENMOR_ERROR_DOMAIN "zenmor.ru" CACHE STRING "Error domain of the service's ErrorInfo details")
set(ZENMOR_CLIENT_ID "zenmor-desktop/1.8.0" CACHE STRING "Client identifier sent with legal acceptances")
set(ZENMOR_CONTACT_EMAIL "support@zenmor.ru" CACHE STRING "Contact e-mail of the legal footer")
set(ZENMOR_OPERATOR_LINE "" CACHE STRING "Operator line of the legal footer")
# A development build (for trying the client against the local fake service, as `scripts/run --demo`
# does) reads the service's host and port and an extra trusted root from the environment when it starts:
# ZENMOR_DEV_SERVICE_HOST, ZENMOR_DEV_SERVICE_PORT and ZENMOR_DEV_EXTRA_ROOT_CA (a PEM file). Pointed at
# another host, it opens that service's web pages too (https://host:port), the payment page among them,
# never ZENMOR_SERVICE_ORIGIN's. A product build, the default, has no such reading compiled in and trusts
# only the platform's roots.
option(ZENMOR_DEVELOPMENT_BUILD "Read the service endpoint and an extra trusted root from the environment" OFF)
