# The web tests.
