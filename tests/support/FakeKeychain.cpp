#include "FakeKeychain.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// Records each call as verb and name, then answers on a zero-delay timer tied to m_alive, so no
// answer fires after the fake is destroyed.
void FakeKeychain::start(Op op, const QString& name, const QString& secret,
                         std::function<void(const Keychain::Result&)> finished)
{
    // Indexed by int(op), so this order must follow the Op enumeration.
    static const char* const verbs[] = {"read", "write", "remove"};
    calls.append(u"%1 %2"_s.arg(QString::fromLatin1(verbs[int(op)]), name));
    QTimer::singleShot(0, &m_alive, [this, op, name, secret, finished] {
        Keychain::Result result;
        if (mode == Mode::Unavailable || (mode == Mode::Locked && op != Op::Read)) {
            result.status = Keychain::Status::Unavailable;
            result.reason = u"no keyring"_s;
        } else if (op == Op::Read) {
            // Locked reads also reach this branch and report NotFound even when the entry exists.
            const bool found = mode == Mode::Working && entries.contains(name);
            result.status = found ? Keychain::Status::Ok : Keychain::Status::NotFound;
            result.secret = entries.value(name);
        } else {
            result.status = Keychain::Status::Ok;
            if (op == Op::Write)
                entries.insert(name, secret);
            else
                entries.remove(name);
        }
        finished(result);
    });
}
