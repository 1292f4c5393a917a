"""Reads an EDF or EDF+ file with MNE, a reader independent of ours, and prints what it holds.

usage: dump_edf.py PATH

Prints "start YYYY-MM-DD HH:MM:SS", then for each signal "signal RATE COUNT LABEL" followed by
one line of its physical values, then "annotation ONSET DESCRIPTION" for each EDF+ annotation.
Exits with 77 when MNE is not installed.
"""
import sys

try:
    import mne
except ImportError:
    sys.exit(77)


def main():
    raw = mne.io.read_raw_edf(sys.argv[1], preload=True, verbose="error")
    print("start", raw.info["meas_date"].strftime("%Y-%m-%d %H:%M:%S"))
    data = raw.get_data()
    for label, values in zip(raw.ch_names, data):
        print("signal", f"{raw.info['sfreq']:g}", len(values), label)
        print(*(f"{v:.9g}" for v in values))
    for onset, description in zip(raw.annotations.onset, raw.annotations.description):
        print("annotation", f"{onset:g}", description)


main()
