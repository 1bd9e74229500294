# Deployment settings of the product, fixed at build time (src/app/core/config.h.in).
set(ZENMOR_SERVICE_HOST "api.zenmor.ru" CACHE STRING "Host name of the service's gRPC endpoint (port 443)")
set(ZENMOR_SERVICE_PORT "443" CACHE STRING "Port of the service's gRPC endpoint")
set(ZENMOR_SERVICE_ORIGIN "https://zenmor.ru" CACHE STRING "Origin of the service's web pages and OAuth redirects")
set(ZENMOR_ERROR_DOMAIN "zenmor.ru" CACHE STRING "Error domain of the service's ErrorInfo details")
set(ZENMOR_CLIENT_ID "zenmor-desktop/1.8.0" CACHE STRING "Client identifier sent with legal acceptances")
set(ZENMOR_CONTACT_EMAIL "support@zenmor.ru" CACHE STRING "Contact e-mail of the legal footer")
set(ZENMOR_OPERATOR_LINE "" CACHE STRING "Operator line of the legal footer")
# Development builds only: an extra trusted root (PEM file) for trying the client against the local fake service.
set(ZENMOR_DEV_EXTRA_ROOT_CA "" CACHE FILEPATH "Extra trusted root certificate for development builds")
