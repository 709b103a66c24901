"""The skinned phone panel's keys, which have no accessible names, by their command ids; their
places come from the current skin's layouts (Kexora.key_rect)."""

# Keys by the panel's command ids.
ANSWERING_MACHINE = 5014  # the phone's key that shows the answering machine
OPEN_MAILBOX = 5053
NEW_MESSAGE = 5077
OPTIONS = 5055

# The layouts of the advanced phone: the phone, which setup() leaves, and the answering machine.
PHONE_LAYOUT = 6000
ANSWERING_LAYOUT = 6100
