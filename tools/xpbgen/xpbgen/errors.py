"""The one error a description can raise: it names the file and line."""


class DescriptionError(Exception):
    def __init__(self, where, message):
        super().__init__("%s: error: %s" % (where, message))
        self.where = where
        self.message = message
